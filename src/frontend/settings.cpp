#include "frontend/config.h"

// Placeholder until the settings screen lands: leaving saves.
int Config::setupScreen()
{
    save();
    return 0;
}
