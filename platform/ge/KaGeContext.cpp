#include "KaGeContext.h"

KaGeTol KaGeContext::gTol;
