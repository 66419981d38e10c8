#ifndef KA_RESULT_H
#define KA_RESULT_H

// Result codes, made of the message table: the number is also the index of the code's text in the
// program's message catalogue. Only the rows with an enumerator expand here; the texts are dropped.
enum KaResult : int
{
#define KA_MESSAGE(number, name, text) name = number,
#define KA_MESSAGE_TEXT(number, text)
#include "KaMessageTable.inc"
};

#endif
