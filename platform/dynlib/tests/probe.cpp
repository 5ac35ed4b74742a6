// The library of the loader's tests.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer(int value) {
    return value * 2 + 1;
}
