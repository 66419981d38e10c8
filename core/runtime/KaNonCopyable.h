/*
 * Makes derived classes noncopyable and, with the copies deleted, not implicitly movable either.
 */
#ifndef KA_NON_COPYABLE_H
#define KA_NON_COPYABLE_H

class KaNonCopyable
{
protected:
  KaNonCopyable() = default;
  ~KaNonCopyable() = default;

private:
  KaNonCopyable(const KaNonCopyable&) = delete;
  KaNonCopyable& operator=(const KaNonCopyable&) = delete;
};

#endif
