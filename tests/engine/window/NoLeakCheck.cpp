// Mesa and libdbus keep a few allocations to the end of a process that opened a GL context, in
// modules they have unloaded by then, so the sanitizer build's leak checker can neither name nor
// suppress them; a program that draws does without it. Only sanitizer builds ask for this.
extern "C" int __lsan_is_turned_off() { return 1; }
