#ifndef KA_STATIC_RX_OBJECT_H
#define KA_STATIC_RX_OBJECT_H

// For objects whose lifetime is that of their storage: counting does nothing.
template <class T>
class KaStaticRxObject : public T
{
public:
  using T::T;
  void addRef() override {}
  void release() override {}
};

#endif
