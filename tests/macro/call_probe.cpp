// A library a macro names in CALL(: loading it would run its constructor, which leaves a
// file behind (the path in TELVORA_CALL_PROBE). The test proves that never happens.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void probeLoaded() {
    if (const char* path = std::getenv("TELVORA_CALL_PROBE"))
        if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}

extern "C" int Probe(void*, void*, void*, char* text1, char*, long* value1, long*) {
    text1[0] = 'X';
    *value1 = 99;
    return 7;
}
