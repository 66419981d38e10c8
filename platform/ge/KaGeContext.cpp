/*
 * Defines the shared tolerances; no error callback is installed initially.
 */
#include "KaGeContext.h"

KaGeTol KaGeContext::gTol;
KaGeTol KaGeContext::gZeroTol(1.0e-12, 1.0e-12);

void (*KaGeContext::gErrorFunc)(const char*) = nullptr;
