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
