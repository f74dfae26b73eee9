#pragma once
// Least-squares line y = a + b x.

namespace stemlyx {

// Fits n pairs (y[i], x[i]). s is the residual standard error; err is 0 when
// n > 2 and the residual variance is above 0, else s = -1 and err = 1. When
// every x is equal (or n < 1) the slope is undefined: b = 0, a = the mean of
// y (0 without pairs), err = 1, and the result is false.
bool LinearRegression(int n, const double* y, const double* x, double& a, double& b, double& s, int& err);

} // namespace stemlyx
