/*
 * Gives the abstract record class its virtual destructor, defined here and defaulted.
 */
#include "KaDbAppInfoRecord.h"

KaDbAppInfoRecord::~KaDbAppInfoRecord() = default;
