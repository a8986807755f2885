// The program the test programs' shared precompiled header is built with (tests/CMakeLists.txt); it
// does nothing.
int main() {
    return 0;
}
