#include "game/app/App.h"
