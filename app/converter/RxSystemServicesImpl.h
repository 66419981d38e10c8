#ifndef RX_SYSTEM_SERVICES_IMPL_H
#define RX_SYSTEM_SERVICES_IMPL_H

#include "KaRxSystemServices.h"

// The program's system services: file streams over the C library and the message catalogue.
class RxSystemServicesImpl : public KaRxSystemServices
{
public:
  RxSystemServicesImpl();

  // Read or write stream (by the write bit) opened at once; 51 for an empty path.
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32 accessMode, KaUInt32 shareMode,
                                     KaUInt32 creationDisposition) override;
  // Codes above the catalogue give "Unknown message (code: %d)"; without arguments the text is
  // given unformatted.
  // Only regular files count; "rx:" names are the base's.
  bool accessFile(const KaString& path, int accessMode) override;
  KaString formatMessage(unsigned int code, va_list* pArgs = nullptr) override;
  int systemCodePage() const override;
  void setSystemCodePage(int codePage) { m_codePage = codePage; }

  static constexpr unsigned kCatalogueSize = 950;
  // The catalogue text of a code; null past the catalogue.
  static const wchar_t* messageText(unsigned int code);

private:
  int m_codePage;
};

// Whether the stream holds a compound document (its signature at offset 128); the stream is left at 0.
bool IsCompound(KaStreamBuf* pStream);

#endif
