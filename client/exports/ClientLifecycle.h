#pragma once
// The library's start and end: the one place that builds the parts of its state the modules
// use and hands them down.

// Hands the decode pool, the record-plan scheduler and the stores to the code that uses them
// (CHandedPart, CHandedStore). Done when the library is loaded; a test program that uses the
// modules without the exports calls it itself.
void HandPartsDown();
