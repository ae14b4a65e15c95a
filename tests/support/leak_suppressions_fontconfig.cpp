// Fontconfig keeps the fonts it has matched in caches that live as long as the process; the
// leak checker of the sanitizer build would report them as ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
