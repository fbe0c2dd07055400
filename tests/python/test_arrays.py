"""Array work: float64 inputs are read where they lie, and the GIL is free."""

import threading
import tracemalloc

import numpy as np

import demarre

N = 1_000_000


def peak_allocation(**given):
    """The most memory numpy allocated (it reports to tracemalloc) during one solve."""
    tracemalloc.start()
    try:
        tracemalloc.reset_peak()
        base = tracemalloc.get_traced_memory()[0]
        out = demarre.solve(**given)
        return tracemalloc.get_traced_memory()[1] - base, out
    finally:
        tracemalloc.stop()


def test_float64_arrays_are_not_copied():
    given = dict(diameter=np.full(N, 57.0), weight=np.full(N, 3.14), angle=np.zeros(N),
                 thickness=np.full(N, 114.0), kfactor=np.full(N, 2400.0))
    peak, out = peak_allocation(**given)
    assert out.nbytes <= peak < out.nbytes + 1_000_000  # the answer alone
    # Any other type is converted, and the conversion shows.
    peak, _ = peak_allocation(**{**given, "angle": np.zeros(N, dtype=np.float32)})
    assert peak >= 2 * out.nbytes


def test_the_gil_is_released_while_arrays_are_solved():
    rng = np.random.default_rng(1)
    given = dict(diameter=20 + 220 * rng.random(200_000), weight=0.2 + 200 * rng.random(200_000),
                 angle=45 * rng.random(200_000), thickness=114.0, kfactor=2400.0)
    started, done = threading.Event(), threading.Event()

    def solve():
        started.set()
        demarre.solve(**given)
        done.set()

    worker = threading.Thread(target=solve)
    worker.start()
    started.wait()
    steps = 0
    while not done.is_set():  # runs only while the worker's solve lets go of the GIL
        steps += 1
    worker.join()
    assert steps > 1000
