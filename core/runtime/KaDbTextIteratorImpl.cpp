/*
 * Hands all arguments to the wrapped iterator; a null style becomes two null fonts, otherwise the
 * style's own fonts are passed by address.
 */
#include "KaDbTextIteratorImpl.h"
#include "KaGiTextStyle.h"

KaDbTextIteratorImpl::KaDbTextIteratorImpl(const wchar_t* pText, int length, bool raw, KaCodePageId codePage,
                                           const KaGiTextStyle* pStyle)
    : m_iterator(pText, length, raw, codePage, pStyle ? &pStyle->getFont() : nullptr,
                 pStyle ? &pStyle->getBigFont() : nullptr)
{
}
