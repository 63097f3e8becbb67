/* The yardstick for the game's start-up: an SDL 1.2 program that only opens
 * an 800x600 window at 16 bits, shows it in one colour and waits to be
 * closed. */
#include <SDL.h>

int main(int argc, char** argv)
{
    SDL_Surface* screen;
    SDL_Event event;
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
    screen = SDL_SetVideoMode(800, 600, 16, 0);
    if (screen == NULL) return 1;
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 128, 255));
    SDL_Flip(screen);
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) break;
    }
    SDL_Quit();
    return 0;
}
