#include "KaGeContext.h"

KaGeTol KaGeContext::gTol;

void (*KaGeContext::gErrorFunc)(const char*) = nullptr;
