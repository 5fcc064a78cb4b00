#include "network/multi_options.h"

network_options network_settings;
