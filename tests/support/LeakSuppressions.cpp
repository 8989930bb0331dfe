// Leaks inside outside libraries that the leak checker of the sanitizer build would blame
// on our tests: fontconfig keeps its caches for the life of the process, libx265 keeps
// encoder buffers past close. Added to every test and fuzz program of that build.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libx265.so\n";
}
