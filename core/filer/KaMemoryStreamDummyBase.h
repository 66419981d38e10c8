#ifndef KA_MEMORY_STREAM_DUMMY_BASE_H
#define KA_MEMORY_STREAM_DUMMY_BASE_H

// The base of a paged memory stream that a filer embeds: no interface, no counting.
class KaMemoryStreamDummyBase
{
};

#endif
