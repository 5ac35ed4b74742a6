// The owner of the test binaries' precompiled header (cmake/NstTargets.cmake); it runs nothing.
int main() {
    return 0;
}
