#include "KaPngBitmap.h"

#include "KaError.h"
#include "KaPngDecoder.h"

bool KaPngBitmap::toBitmap(const std::vector<KaUInt8>& png, std::vector<KaUInt8>& bmp)
{
  try
  {
    bmp = KaPngDecoder::toBitmap(png);
    return true;
  }
  catch (const KaError&)
  {
    return false; // the writers name the preview left out
  }
}
