#ifndef KA_DECIMAL_POWERS_H
#define KA_DECIMAL_POWERS_H

#include <cstdint>

// The powers of ten a 64-bit integer holds, for the number texts of the group reader and writer.
inline constexpr std::uint64_t kaPowersOfTen[] = {1u,
                                                  10u,
                                                  100u,
                                                  1000u,
                                                  10000u,
                                                  100000u,
                                                  1000000u,
                                                  10000000u,
                                                  100000000u,
                                                  1000000000u,
                                                  10000000000u,
                                                  100000000000u,
                                                  1000000000000u,
                                                  10000000000000u,
                                                  100000000000000u,
                                                  1000000000000000u,
                                                  10000000000000000u,
                                                  100000000000000000u,
                                                  1000000000000000000u,
                                                  10000000000000000000u};

#endif
