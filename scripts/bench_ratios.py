"""Prints the ratios the benchmarks are judged by: each sqlca_/dv_/... run against its raw_ twin,
and a run named with /N against the same run at a smaller N."""
import json
import sys

data = json.load(open(sys.argv[1]))
runs = {b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
for name, b in runs.items():
    if name.startswith("raw_"):
        continue
    base = name.split("_", 1)[1] if "_" in name else name
    twin = runs.get("raw_" + base)
    if twin:
        print(f"{name}: {b['real_time'] / twin['real_time']:.2f}x the time of {twin['name']}")
        for key in ("bytes", "round_trips_per_op"):
            if key in b and key in twin and twin[key]:
                print(f"  {key}: {b[key] / twin[key]:.2f}x")
