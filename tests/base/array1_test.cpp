#include "base/array1.h"

#include <gtest/gtest.h>

namespace lignara {
namespace {

TEST(Array1, PlacesRunFromOneToN) {
  Array1<int, 3> a;
  a[1] = 10;
  a[3] = 30;
  EXPECT_EQ(a.data[0], 10);
  EXPECT_EQ(a.data[1], 0);
  EXPECT_EQ(a.data[2], 30);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(ARRAY30::size(), 31);  // P has 31 slots whatever its name says
}

// A yearly series of a run of any length reads as endless zeros of which the places
// written are stored; reading beyond them stores nothing, as the fixed arrays of the
// first version read zeros past the run.
TEST(YearArray, ReadsZeroBeyondWhatIsStoredAndStoresOnlyWhatIsWritten) {
  REAL100 years(2);
  EXPECT_EQ(years.size(), 2);
  const REAL100& read_only = years;
  EXPECT_EQ(read_only[500], 0.0);
  EXPECT_EQ(years.size(), 2);
  years[5] = 1.5;
  EXPECT_EQ(years.size(), 5);
  EXPECT_EQ(read_only[3], 0.0);
  EXPECT_EQ(read_only[5], 1.5);
  years.resize(4);
  EXPECT_EQ(read_only[5], 0.0);
}

TEST(YearArray, EqualWhenEveryPlaceReadsTheSame) {
  INTEGER100 short_one(2), long_one(6);
  short_one[1] = 7;
  long_one[1] = 7;
  EXPECT_EQ(short_one, long_one);  // the stored zeros beyond read as the unstored ones
  long_one[6] = 1;
  EXPECT_NE(short_one, long_one);
  EXPECT_NE(long_one, short_one);
}

}  // namespace
}  // namespace lignara
