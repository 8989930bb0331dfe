#pragma once
// The library's start and end: the one place that builds the parts of its state the modules
// use, hands them down and plugs the request handles and the decode pool in.

// Hands the message hub, the decode pool, the alarm and device-control handles, the
// record-plan scheduler and the stores to the code that uses them (CHandedPart, CHandedStore).
// Done when the library is loaded; a test program that uses the modules without the exports
// calls it itself.
void HandPartsDown();

// Plugs the request handles and the decode pool into the component registry, in the order
// their services start (released in reverse): the decode pool with the other back-end
// services; the configure handle, the live-view handle with the record module it owns, and the
// playback handle with the playback module. Done when the library is loaded.
void RegisterParts();
// One handle each: the application thread's receiver of its kind, its service (once per
// process: the registry keeps services across tests that clear it) and what it owns. A test
// that cleared the registry plugs in again the handles it uses.
void RegisterConfigureHandle();
void RegisterMonitorHandle();
void RegisterPlaybackHandle();
