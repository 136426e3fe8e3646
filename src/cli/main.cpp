#include <cstdio>

int main() {
    std::puts("velmora-cli: not built yet");
    return 0;
}
