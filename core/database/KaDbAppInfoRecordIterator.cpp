/*
 * Gives the abstract iterator class its virtual destructor, defined here and defaulted.
 */
#include "KaDbAppInfoRecordIterator.h"

KaDbAppInfoRecordIterator::~KaDbAppInfoRecordIterator() = default;
