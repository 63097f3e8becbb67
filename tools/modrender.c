/* Render a tracker module to a WAV file with libmikmod, the library that
 * SDL_mixer uses for .it files, so the music can be measured with sox.
 *
 *   gcc -O2 -o /tmp/modrender tools/modrender.c $(pkg-config --cflags --libs libmikmod)
 *   /tmp/modrender data/sounds/MenueMusic.it /tmp/menu.wav
 *
 * The song is played once (no wrap), at 22050 Hz stereo 16 bit, as in game.
 */
#include <stdio.h>
#include <string.h>
#include <mikmod.h>

int main(int argc, char **argv)
{
    char params[1024];
    MODULE *module;
    long frames = 0;

    if (argc != 3) {
        fprintf(stderr, "usage: %s module.it out.wav\n", argv[0]);
        return 2;
    }
    MikMod_RegisterDriver(&drv_wav);
    MikMod_RegisterAllLoaders();
    md_device = 1;          /* the only registered driver: the WAV writer */
    md_mixfreq = 22050;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_INTERP;
    snprintf(params, sizeof params, "file=%s", argv[2]);
    if (MikMod_Init(params)) {
        fprintf(stderr, "MikMod_Init: %s\n", MikMod_strerror(MikMod_errno));
        return 1;
    }
    module = Player_Load(argv[1], 64, 0);
    if (!module) {
        fprintf(stderr, "Player_Load: %s\n", MikMod_strerror(MikMod_errno));
        MikMod_Exit();
        return 1;
    }
    module->wrap = 0;
    module->loop = 0;
    module->extspd = 1;
    module->panflag = 1;
    Player_Start(module);
    while (Player_Active() && frames < 100000) {
        MikMod_Update();
        frames++;
    }
    printf("%s: \"%s\", %d channels, %d positions\n", argv[1],
           module->songname, module->numchn, module->numpos);
    Player_Stop();
    Player_Free(module);
    MikMod_Exit();
    return 0;
}
