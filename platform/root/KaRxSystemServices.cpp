#include "KaRxSystemServices.h"

#include <random>
#include <unistd.h>

KaRxClass* KaRxSystemServices::g_pDesc = nullptr;

KaString KaRxSystemServices::formatMessage(unsigned int code, va_list*)
{
  // The program supplies the catalogue; the bare run-time only knows the number.
  return KaString().format(L"Error %u", code);
}

int KaRxSystemServices::systemCodePage() const
{
  return 0;
}

KaString KaRxSystemServices::createGuid()
{
  std::random_device rd;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b)
    x = static_cast<unsigned char>(byte(rd));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant 1
  return KaString().format(L"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                           b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

bool KaRxSystemServices::accessFile(const KaString& path, int accessMode)
{
  int mode = F_OK;
  if (accessMode & 0x80000000)
    mode |= R_OK;
  if (accessMode & 0x40000000)
    mode |= W_OK;
  return !path.isEmpty() && ::access(path.toUtf8().c_str(), mode) == 0;
}
