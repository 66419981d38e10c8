/*
 * Gives the abstract record set its virtual destructor, defined here and defaulted.
 */
#include "KaDbAppInfoRecordSet.h"

KaDbAppInfoRecordSet::~KaDbAppInfoRecordSet() = default;
