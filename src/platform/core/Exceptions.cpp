#include "core/Exceptions.h"
