/*
 * Turns a watermark's product record into display text, four numbers after a fixed label.
 */
#include "KaDwgWatermark.h"
#include "KaString.h"

KaString KaDwgWatermark::savedByText(const Product& product)
{
  KaString text;
  if (product.major == 0)
    return text;
  text.format(L"%ls %d.%d.%d.%d", L"Zev SDK", int(product.major), int(product.minor), int(product.build),
              int(product.revision));
  return text;
}
