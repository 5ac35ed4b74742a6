#include <gtest/gtest.h>
TEST(Skeleton, Installation) {}
