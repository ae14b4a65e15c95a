#include "platform/shutdown.h"
