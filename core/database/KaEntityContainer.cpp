#include "KaEntityContainer.h"

KaEntityContainer::~KaEntityContainer() = default;
