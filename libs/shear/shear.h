/* SHEAR, the rheology library: the linear viscoelastic moduli of a linear
 * polymer melt computed from its molar mass distribution.
 *
 * BSW(Path, n, F, G1, G2)
 *   Path  the distribution file: a ".qzm" file of the evaluation run or a
 *         ".pex" file of the extrapolation (extension in any letter case).
 *   n     number of frequency points returned (out); 0 after a failure.
 *   F, G1, G2  references to the caller's PMess variables (5000 elements
 *         each); elements 1..n are filled:
 *           F[i]   lg omega, omega the angular frequency in 1/s, ascending;
 *           G1[i]  lg (G'(omega) / G_N0), the reduced storage modulus;
 *           G2[i]  lg (G''(omega) / G_N0), the reduced loss modulus.
 *
 * The distribution file.  Both kinds are typed files of 12-byte MMD records
 * (x, y): x the natural logarithm of the molar mass M in g/mol, y the
 * distribution per unit ln M.  The evaluation writes ".qzm" in the order of
 * elution, that is of falling M, with x = |ln M|; the extrapolation writes
 * ".pex" as the measured curve with its extrapolated parts, the low-mass tail
 * appended at the end, so its records need not be ordered.  The library sorts
 * the records by ln M; a negative y (noise of the baseline) counts as 0.  The
 * weight fraction of point i is y[i] times the ln M interval it stands for
 * (half the distance to each neighbour; the whole weight when all points
 * share one ln M), normalised to a sum of 1.
 *
 * The model: double reptation with a single-exponential kernel.
 *   Each chain of molar mass M leaves its tube by reptation, described by
 *   the single-exponential kernel F(t, M) = exp(-t / tau(M)) (the longest
 *   reptation mode alone), with tau(M) = tau_e * (M / M_e)^3.4 (the measured
 *   3.4 power law of the terminal time, applied to every M; chains shorter
 *   than M_e relax within tau_e and add little to the terminal zone).  The
 *   blend follows the generalised mixing rule
 *       G(t) = G_N0 * [ sum_i w_i F(t, M_i)^(1/beta) ]^beta,
 *   which is double reptation for beta = 2 (J. des Cloizeaux, Europhys. Lett.
 *   5 (1988) 437; C. Tsenoglou, Macromolecules 24 (1991) 1762) and simple
 *   linear mixing for beta = 1.  For a whole number beta the bracket raised
 *   to the power beta expands into a finite sum of exponentials, that is of
 *   Maxwell modes: for beta = 2 one mode per pair (i, j) of components with
 *   the weight w_i * w_j and the relaxation time
 *       tau_ij = 2 tau_i tau_j / (tau_i + tau_j),
 *   and in general one mode per beta-tuple with the rate
 *   (1/tau_i + ... + 1/tau_k) / beta.  The moduli follow in closed form:
 *       G'(omega)  = G_N0 * sum g (omega tau)^2 / (1 + (omega tau)^2),
 *       G''(omega) = G_N0 * sum g (omega tau)   / (1 + (omega tau)^2).
 *   A monodisperse sample is one mode: G' and G'' cross at omega = 1/tau with
 *   G' = G'' = G_N0 / 2; at low frequency every sample approaches the
 *   terminal slopes 2 (G') and 1 (G'').  A distribution of more than 200
 *   points (40 for beta = 3) is first condensed into that many components of
 *   equal ln M width, each with its summed weight at its weight-averaged
 *   ln M, which keeps the number of modes small (for beta = 2 the condensed
 *   moduli of a broad distribution agree with the full double sum to about
 *   1 %; for beta = 3 the coarser components cost more accuracy).
 *
 * The frequency grid.  With the weight-average relaxation time of the modes
 *   tau_0 = sum g tau^2 / sum g tau (the terminal time: zero-shear viscosity
 *   times steady-state compliance), the grid runs over six decades in steps
 *   of 0.05 (n = 121, F[n] = F[1] + 6) from the whole decade
 *   lg omega_1 = floor(-lg tau_0) - 3: three to four decades of the terminal
 *   zone, the crossover and the approach to the plateau.  A broad
 *   distribution has its first crossover of G' over G'' (omega_x) many
 *   decades above 1/tau_0; when it would lie less than one decade below the
 *   end of that grid, the grid ends instead at the whole decade
 *   ceil(lg omega_x) + 1, so that the crossover is always shown.
 *
 * Material constants and their defaults (polystyrene at 170 degC):
 *   GN0   plateau modulus G_N0 in Pa, default 2.0E5 (L. J. Fetters et al.,
 *         Macromolecules 27 (1994) 4639).  It scales both moduli alike, so
 *         the reduced values returned do not depend on it.
 *   ME    entanglement molar mass M_e in g/mol, default 13300 (ibid.).
 *   TAUE  entanglement time tau_e in s, default 1.0E-4: a monodisperse chain
 *         of 100 kg/mol then relaxes in about 0.1 s and has the zero-shear
 *         viscosity G_N0 tau of about 2E4 Pa s, as narrow polystyrenes have
 *         near 170 degC.
 *   BETA  exponent of the mixing rule, 1, 2 or 3; default 2.
 * They are overridden by the material file beside the distribution file: the
 * file of the same directory and name with the extension ".shr" (any letter
 * case).  It is a text file of lines "KEY = value" (the "=" may be left out,
 * keys in any letter case, CR LF or LF line ends); blank lines and lines that
 * begin with ";" or "#" are skipped; keys not given keep their defaults.
 * Example:
 *     ; polystyrene at 190 degC
 *     TAUE = 1.2E-5
 *
 * Failures (SHEAR_LASTERROR() != 0 after the call, SHEAR_LASTERRORTEXT()
 * says which file and why).  n is 0 and the arrays are not changed:
 *   SVX_ERR_ARGUMENT   a missing argument, or a path whose extension is not
 *                      ".qzm" or ".pex";
 *   SVX_ERR_FILE_OPEN  the distribution file or the material file cannot be
 *                      opened;
 *   SVX_ERR_FILE_READ  a distribution file that is empty, ends inside a
 *                      record, holds an x that is not a molar mass logarithm
 *                      (below 0 or above 69, i.e. M beyond 1E30 g/mol) or no
 *                      positive distribution value; a material file with an
 *                      unknown or repeated key, a value that is not a number,
 *                      a constant that is not positive, or a BETA other than
 *                      1, 2 or 3;
 *   SVX_ERR_CAPACITY   a distribution file of more than 5000 records;
 *   SVX_ERR_REAL_RANGE a relaxation time or a result that does not fit a
 *                      real number.
 */
#ifndef ELVANO_SHEAR_H
#define ELVANO_SHEAR_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void BSW(const char* Path, int16_t* n, PMess* F, PMess* G1, PMess* G2);
SVX_API int16_t SHEAR_LASTERROR(void);
SVX_API const char* SHEAR_LASTERRORTEXT(void);

#endif
