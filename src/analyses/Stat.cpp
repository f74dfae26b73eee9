/*
 * Fits a straight line by collecting plain sums in one pass and then reducing them to sums about
 * the means, from which slope, intercept and residual error follow.
 */
#include "analyses/Stat.h"

#include <cmath>

namespace stemlyx {

bool LinearRegression(int n, const double* y, const double* x, double& a, double& b, double& s, int& err)
{
    a = 0;
    b = 0;
    s = -1;
    err = 1;
    if (n < 1)
        return false;
    double sy = 0, syy = 0, sx = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sy += y[i];
        syy += y[i] * y[i];
        sx += x[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double sxx1 = sxx - sx * sx / n;
    const double sxy1 = sxy - sx * sy / n;
    const double syy1 = syy - sy * sy / n;
    // Equal x values leave only rounding noise in sxx1.
    if (!(sxx1 > 1e-12 * (std::fabs(sxx) + 1.0))) {
        a = sy / n;
        return false;
    }
    b = sxy1 / sxx1;
    a = sy / n - b * sx / n;
    // Two points fit exactly and leave no degrees of freedom, so s stays -1 and err 1, though the
    // line is valid and the result true.
    if (n > 2) {
        const double v = (syy1 - sxy1 * sxy1 / sxx1) / (n - 2);
        if (v > 0 && std::isfinite(v)) {
            s = std::sqrt(v);
            err = 0;
        }
    }
    return true;
}

} // namespace stemlyx
