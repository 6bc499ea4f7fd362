"""Points the harness at a windows build tree, for commands run outside CTest."""
import json
import os
import pathlib


def use_build(build, cache_name):
    """Sets what CTest sets for the build's tests (its own packages, the
    maker's in a release), with prefixes in cache_name in the build tree;
    call before importing the harness's settings."""
    build = pathlib.Path(build).resolve()
    environment = build / "tests" / "harness-environment.json"
    if not environment.exists():
        raise SystemExit(f"{build} is no build tree with the tests: configure it with the windows or release preset")
    os.environ.update(json.loads(environment.read_text()))
    os.environ["QUENFOLD_WINE_CACHE"] = str(build / cache_name)
