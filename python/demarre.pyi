"""Type stub of the demarre module (the DeMarre relation on the exact engine)."""

from typing import Any, Literal, Mapping, Optional, Sequence, TypedDict, Union, overload

import numpy as np
import numpy.typing as npt

Value = Union[float, int, str]
ArrayLike = Union[npt.ArrayLike, Sequence[Value]]

class FitExponents(TypedDict):
    diameter: float
    thickness: float
    weight: float

# (D, B, M), or the dict fit() returns.
Exponents = Union[tuple[float, float, float], FitExponents]

__version__: str

class DemarreExtrapolationWarning(UserWarning):
    """A value outside the classic range where the relation was fitted."""

@overload
def solve(
    diameter: Optional[Value] = None,
    weight: Optional[Value] = None,
    angle: Optional[Value] = None,
    thickness: Optional[Value] = None,
    kfactor: Optional[Value] = None,
    strike: Optional[Value] = None,
    *,
    units: Literal["metric", "imperial"] = "metric",
    k_units: Optional[Literal["metric", "imperial"]] = None,
    exponents: Exponents = (0.75, 0.7, 0.5),
    obliquity_exponent: float = 1.0,
    errors: Literal["raise", "nan"] = "raise",
) -> float: ...
@overload
def solve(
    diameter: Optional[Union[Value, ArrayLike]] = None,
    weight: Optional[Union[Value, ArrayLike]] = None,
    angle: Optional[Union[Value, ArrayLike]] = None,
    thickness: Optional[Union[Value, ArrayLike]] = None,
    kfactor: Optional[Union[Value, ArrayLike]] = None,
    strike: Optional[Union[Value, ArrayLike]] = None,
    *,
    units: Literal["metric", "imperial"] = "metric",
    k_units: Optional[Literal["metric", "imperial"]] = None,
    exponents: Exponents = (0.75, 0.7, 0.5),
    obliquity_exponent: float = 1.0,
    errors: Literal["raise", "nan"] = "raise",
) -> Union[float, npt.NDArray[np.float64]]:
    """Solve the relation for the one quantity left as None (see help(demarre.solve))."""

class ClassicOutcome(TypedDict):
    diameter: str
    weight: str
    angle: str
    thickness: str
    kfactor: str
    strike: str
    status: str
    failed: Optional[Literal["diameter", "weight", "angle", "thickness", "kfactor", "strike"]]

def classic(
    diameter: str = "57",
    weight: str = "3.14",
    angle: str = "0",
    thickness: str = "114",
    kfactor: str = "2400",
    strike: str = "",
) -> ClassicOutcome:
    """One "Go" of the classic window on six field texts."""

def sweep(
    vary: Mapping[str, Union[str, ArrayLike]],
    *,
    units: Literal["metric", "imperial"] = "metric",
    k_units: Optional[Literal["metric", "imperial"]] = None,
    exponents: Exponents = (0.75, 0.7, 0.5),
    obliquity_exponent: float = 1.0,
    **given: Optional[Value],
) -> dict[str, npt.NDArray[np.float64]]:
    """Solve the relation over a grid of one or two varied quantities."""

class FitFitted(TypedDict):
    diameter: bool
    thickness: bool
    weight: bool

class FitOutcome(TypedDict):
    kfactor: float
    k_convention: Literal["metric", "imperial"]
    exponents: FitExponents
    obliquity_exponent: float
    fitted: FitFitted
    rows_used: int
    rows_skipped: int
    rms_log_residual: float
    r_squared: float
    worst_line: int
    worst_relative_residual: float
    kfactor_standard_error: float
    kfactor_ci95: Optional[tuple[float, float]]
    exponents_standard_error: FitExponents
    exponents_ci95: Mapping[str, Optional[tuple[float, float]]]
    residuals: npt.NDArray[np.float64]

def fit(
    diameter: Union[float, npt.ArrayLike],
    weight: Union[float, npt.ArrayLike],
    angle: Optional[Union[float, npt.ArrayLike]],
    thickness: Union[float, npt.ArrayLike],
    strike: Union[float, npt.ArrayLike],
    *,
    free: Union[str, Sequence[Literal["diameter", "thickness", "weight"]]] = (),
    units: Literal["metric", "imperial"] = "metric",
    k_units: Optional[Literal["metric", "imperial"]] = None,
    exponents: Exponents = (0.75, 0.7, 0.5),
    obliquity_exponent: float = 1.0,
) -> FitOutcome:
    """Fit K (and any free exponents) to observed strike velocities."""

# The range work: keywords as demarre-cli range and zone take their options
# (diameter, weight, muzzle, drag, form_factor, bc, cd, atmosphere,
# sea_level_density, sea_level_temperature, gravity, range_units, units,
# k_units, exponents, obliquity_exponent, match, high, table, kfactor,
# belt_kfactor, deck_kfactor, belt_inclination, target_angle).

def trajectory(elevation: Value, interval: float = 0.1, **gun: Any) -> dict[str, npt.NDArray[np.float64]]:
    """The flight at `elevation`: arrays time_s, x_m, y_m, vx_m_s, vy_m_s."""

def range_table(
    ranges: Optional[Sequence[Value]] = None, elevations: Optional[Sequence[Value]] = None, **gun: Any
) -> dict[str, Any]:
    """A range table as demarre-cli range writes it: arrays by column name, and form_factor."""

def immune_zone(belt: Value, deck: Value, **gun: Any) -> dict[str, Any]:
    """The immune zone as demarre-cli zone --json gives it."""
