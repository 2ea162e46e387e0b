// The leaks that the sanitizers' leak check must not count, for every program built for tests.
// Programs name this file among their sources: a library's unreferenced object would not be
// linked in, and the sanitizer runtime only looks the function up.

// Fontconfig drops pieces of its parsed configuration without freeing them; they are not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Say nothing of the leaks suppressed, so that a program's standard error holds only its own words.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
