#include <cstdio>

int main()
{
    std::puts("Vinzor, Marquelle and Pellund: the game is not playable yet.");
    return 0;
}
