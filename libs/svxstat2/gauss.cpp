/*
 * Solves a small system of linear equations by elimination and back substitution.
 * Gaussian_Elimination works on its own copies: Initial checks the size and finishes a single
 * equation directly, UpperTriangular clears the entries below the diagonal, with Pivot exchanging
 * rows where needed, and BackwardsSub computes the unknowns. The shared Error code decides whether
 * the next step runs.
 */
#include "libs/svxstat2/gauss.h"

#include <cmath>
#include <utility>

namespace svx::stat2 {

// The limit is absolute, so whether a system counts as singular depends on the scale of its
// entries.
const long double TNNearlyZero = Real(1E-07L).value();

namespace {
inline long double mag(const Real& v) { return std::fabs(v.value()); }
}  // namespace

void Initial(Integer Dimen, const TNmatrix& Coefficients, const TNvector& Constants, TNvector& Solution, Byte& Error)
{
    Error = kSolved;
    if (Dimen < 1 || Dimen > TNArraySize) {
        Error = kBadDimension;
    } else if (Dimen == 1) {
        if (mag(Coefficients[1][1]) < TNNearlyZero)
            Error = kSingular;
        else
            Solution[1] = Real(Constants[1].value() / Coefficients[1][1].value());
    }
}

void EROswitch(TNvector& Row1, TNvector& Row2) { std::swap(Row1, Row2); }

void EROmultAdd(long double Multiplier, Integer Dimen, const TNvector& ReferenceRow, TNvector& ChangingRow)
{
    for (int col = 1; col <= Dimen; ++col)
        ChangingRow[col] = Real(ChangingRow[col].value() + Multiplier * ReferenceRow[col].value());
}

void Pivot(Integer Dimen, Integer ReferenceRow, TNmatrix& Coefficients, TNvector& Constants, Byte& Error)
{
    // Stays singular unless a lower row has a usable entry in this column. The constant moves with
    // its row, or the equations would change.
    Error = kSingular;
    int newRow = ReferenceRow;
    while (Error > 0 && newRow < Dimen) {
        ++newRow;
        if (mag(Coefficients[newRow][ReferenceRow]) > TNNearlyZero) {
            EROswitch(Coefficients[newRow], Coefficients[ReferenceRow]);
            std::swap(Constants[newRow], Constants[ReferenceRow]);
            Error = kSolved;
        }
    }
}

void UpperTriangular(Integer Dimen, TNmatrix& Coefficients, TNvector& Constants, Byte& Error)
{
    int ref = 0;
    while (Error == kSolved && ref < Dimen - 1) {
        ++ref;
        if (mag(Coefficients[ref][ref]) < TNNearlyZero) Pivot(Dimen, Integer(ref), Coefficients, Constants, Error);
        if (Error == kSolved) {
            for (int row = ref + 1; row <= Dimen; ++row) {
                if (mag(Coefficients[row][ref]) > TNNearlyZero) {
                    // For 2x + y = 3 and 4x + 5y = 9 the multiplier is -2, leaving 3y = 3. Row and
                    // constant must take the same rounded multiplier.
                    const long double multiplier =
                        Real(-Coefficients[row][ref].value() / Coefficients[ref][ref].value()).value();
                    EROmultAdd(multiplier, Dimen, Coefficients[ref], Coefficients[row]);
                    Constants[row] = Real(Constants[row].value() + multiplier * Constants[ref].value());
                }
            }
        }
    }
    // The loop stops before the last row, so the last divisor is tested here.
    if (mag(Coefficients[Dimen][Dimen]) < TNNearlyZero) Error = kSingular;
}

void BackwardsSub(Integer Dimen, const TNmatrix& Coefficients, const TNvector& Constants, TNvector& Solution)
{
    // Runs upwards because each row needs the unknowns after it: 3y = 3 gives y = 1, then x = (3 -
    // 1) / 2 = 1.
    for (int term = Dimen; term >= 1; --term) {
        long double sum = 0.0L;
        for (int row = term + 1; row <= Dimen; ++row)
            sum = Real(sum + Solution[row].value() * Coefficients[term][row].value()).value();
        Solution[term] = Real((Constants[term].value() - sum) / Coefficients[term][term].value());
    }
}

void Gaussian_Elimination(Integer Dimen, TNmatrix Coefficients, TNvector Constants, TNvector& Solution, Byte& Error)
{
    Initial(Dimen, Coefficients, Constants, Solution, Error);
    if (Dimen > 1 && Error == kSolved) {
        UpperTriangular(Dimen, Coefficients, Constants, Error);
        if (Error == kSolved) BackwardsSub(Dimen, Coefficients, Constants, Solution);
    }
}

}  // namespace svx::stat2
