#!/usr/bin/python3
"""Draws the economy report's plots from the CSVs bingo-economy wrote, and its index.html.

usage: plots.py FOLDER
"""
import csv
import html
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

COLOURS = {"perfect": "tab:blue", "slow": "tab:orange", "nopowerups": "tab:green"}
DPI = 80


def rows(folder, name):
    with open(os.path.join(folder, name), newline="") as f:
        return list(csv.DictReader(f))


def by_policy(table):
    out = {}
    for r in table:
        out.setdefault(r["policy"], []).append(r)
    return out


def band_plot(folder, table, x_name, measures, title, file_name, x_label, log_x=False):
    fig, axes = plt.subplots(1, len(measures), figsize=(4.2 * len(measures), 3.4))
    if len(measures) == 1:
        axes = [axes]
    for ax, (measure, label) in zip(axes, measures):
        for policy, group in by_policy(table).items():
            x = [int(r[x_name]) for r in group]
            lo = [float(r[measure + "_p10"]) for r in group]
            mid = [float(r[measure + "_p50"]) for r in group]
            hi = [float(r[measure + "_p90"]) for r in group]
            colour = COLOURS.get(policy, None)
            ax.fill_between(x, lo, hi, alpha=0.2, color=colour, linewidth=0)
            ax.plot(x, mid, color=colour, label=policy, linewidth=1.5)
        ax.set_title(label)
        ax.set_xlabel(x_label)
        if measure in ("credits", "coins"):
            # Balances span from a handful to tens of thousands: a log scale keeps both readable.
            ax.set_yscale("symlog", linthresh=10)
        if log_x:
            ax.set_xscale("log")
        ax.grid(alpha=0.3)
    axes[0].legend(fontsize=8)
    fig.suptitle(title + " (median, band 10-90 %)")
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def stages_plot(folder, table, file_name):
    fig, axes = plt.subplots(1, 2, figsize=(9, 3.4))
    groups = by_policy(table)
    width = 0.8 / max(1, len(groups))
    for i, (policy, group) in enumerate(groups.items()):
        stages = [int(r["stage"]) for r in group]
        rounds = [max(1, int(r["rounds"])) for r in group]
        spent = [int(r["credits_spent"]) / n for r, n in zip(group, rounds)]
        won = [int(r["credits_won"]) / n for r, n in zip(group, rounds)]
        xs = [s + (i - (len(groups) - 1) / 2) * width for s in stages]
        colour = COLOURS.get(policy, None)
        axes[0].bar(xs, spent, width, color=colour, alpha=0.45, label=policy + " spent")
        axes[0].plot(xs, won, "o", color=colour, markersize=4, label=policy + " won")
        axes[1].bar(xs, [int(r["rounds"]) for r in group], width, color=colour, label=policy)
    axes[0].set_title("credits per round, by stage")
    axes[0].set_xlabel("stage")
    axes[0].legend(fontsize=7)
    axes[1].set_title("rounds played, by stage")
    axes[1].set_xlabel("stage")
    axes[1].legend(fontsize=7)
    for ax in axes:
        ax.set_xticks(range(1, 13))
        ax.grid(alpha=0.3, axis="y")
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def block_plot(folder, table, file_name):
    fig, ax = plt.subplots(figsize=(7, 3.4))
    x = [int(r["block_percent"]) for r in table]
    y = [float(r["bingos_per_card"]) for r in table]
    ax.plot(x, y, "o-", markersize=3)
    ax.set_xlabel("block_percent (hundreds: 2nd bingos held back, tens: 3rd, ones: 4th)")
    ax.set_ylabel("bingos per card")
    ax.set_title("bingos per card against block_percent")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def chests_plot(folder, table, file_name):
    fig, axes = plt.subplots(3, 4, figsize=(14, 8.5))
    for stage in range(1, 13):
        ax = axes[(stage - 1) // 4][(stage - 1) % 4]
        group = [r for r in table if int(r["stage"]) == stage]
        keys = [r["key"].replace("POWERUP_", "P").replace("COINS_", "C").replace("CREDIT_", "Cr") for r in group]
        observed = [100 * float(r["observed_share"]) for r in group]
        expected = [100 * float(r["expected_share"]) for r in group]
        draws = sum(int(r["draws"]) for r in group)
        xs = range(len(group))
        ax.bar(xs, observed, 0.6, color="tab:blue", alpha=0.6, label="drawn")
        ax.plot(xs, expected, "_", color="black", markersize=14, markeredgewidth=2, label="table")
        ax.set_xticks(list(xs))
        ax.set_xticklabels(keys, rotation=60, fontsize=7)
        ax.set_title("stage %d (%d chests)" % (stage, draws), fontsize=9)
        ax.set_ylabel("%", fontsize=8)
    axes[0][0].legend(fontsize=7)
    fig.suptitle("chest rewards: drawn share (bars) against the table's odds (black)")
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def daily_plot(folder, table, file_name):
    fig, ax = plt.subplots(figsize=(8, 3.4))
    keys = [r["key"] for r in table]
    xs = range(len(keys))
    ax.bar([x - 0.2 for x in xs], [100 * float(r["dealt_share"]) for r in table], 0.4, label="dealt")
    ax.bar([x + 0.2 for x in xs], [100 * float(r["won_share"]) for r in table], 0.4, label="matched")
    ax.axhline(100 / max(1, len(keys)), color="black", linewidth=1, label="table")
    ax.set_xticks(list(xs))
    ax.set_xticklabels(keys, rotation=60, fontsize=7)
    ax.set_ylabel("%")
    ax.set_title("daily bonus prizes")
    ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def flows_plot(folder, table, file_name):
    currencies = ["coins", "credits", "powerups"]
    fig, axes = plt.subplots(1, len(currencies), figsize=(14, 3.8))
    for ax, currency in zip(axes, currencies):
        group = [r for r in table if r["currency"] == currency]
        policies = list(dict.fromkeys(r["policy"] for r in group))
        flows = list(dict.fromkeys(r["flow"] for r in group))
        width = 0.8 / max(1, len(policies))
        for i, policy in enumerate(policies):
            values = []
            for flow in flows:
                match = [r for r in group if r["policy"] == policy and r["flow"] == flow]
                value = float(match[0]["per_round"]) if match else 0.0
                values.append(-value if match and match[0]["direction"] == "sink" else value)
            xs = [j + (i - (len(policies) - 1) / 2) * width for j in range(len(flows))]
            ax.bar(xs, values, width, color=COLOURS.get(policy, None), label=policy)
        ax.axhline(0, color="black", linewidth=0.8)
        ax.set_xticks(range(len(flows)))
        ax.set_xticklabels(flows, rotation=40, fontsize=7, ha="right")
        ax.set_title(currency + " per round: sources up, sinks down", fontsize=9)
        ax.grid(alpha=0.3, axis="y")
    axes[0].legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(os.path.join(folder, file_name), dpi=DPI)
    plt.close(fig)


def write_index(folder, figures, milestones, tests):
    parts = [
        "<!doctype html><html><head><meta charset='utf-8'><title>Bingo economy report</title>",
        "<style>body{font-family:sans-serif;max-width:1200px;margin:auto;padding:1em}"
        "img{max-width:100%;border:1px solid #ddd}td,th{padding:2px 8px;text-align:right}"
        "table{border-collapse:collapse}tr:nth-child(even){background:#f4f4f4}</style></head><body>",
        "<h1>Bingo economy report</h1>",
        "<h2>Headline figures</h2><table><tr><th>policy</th><th>players</th><th>rounds to level 10 (median)</th>"
        "<th>rounds to stage 5 (median)</th><th>out of credits on day 1</th><th>out of credits by day 7</th></tr>",
    ]
    for m in milestones:
        parts.append(
            "<tr><td>%s</td><td>%s</td><td>%s (%.0f %% reached)</td><td>%s (%.0f %% reached)</td>"
            "<td>%.1f %%</td><td>%.1f %%</td></tr>"
            % (html.escape(m["policy"]), m["players"], m["rounds_to_level10_p50"],
               100 * float(m["level10_reached_share"]), m["rounds_to_stage5_p50"],
               100 * float(m["stage5_reached_share"]), 100 * float(m["out_of_credits_day1_share"]),
               100 * float(m["out_of_credits_by_day7_share"])))
    parts.append("</table>")
    for file_name, title, reading in figures:
        parts.append("<h2>%s</h2><p>%s</p><img src='%s' alt='%s'>" % (
            html.escape(title), html.escape(reading), file_name, html.escape(title)))
    parts.append("<h2>Frequency tests</h2><table><tr><th>table</th><th>draws</th><th>chi2</th><th>dof</th>"
                 "<th>p</th><th>verdict</th></tr>")
    for t in tests:
        parts.append("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>" % (
            html.escape(t["table"]), t["draws"], t["chi2"], t["dof"], t["p_value"], t["verdict"]))
    parts.append("</table><p>CSVs: " + ", ".join(
        "<a href='%s'>%s</a>" % (n, n) for n in sorted(os.listdir(folder)) if n.endswith(".csv")) + "</p>")
    parts.append("</body></html>")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("\n".join(parts))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    band_plot(folder, rows(folder, "rounds.csv"), "round",
              [("credits", "credits"), ("coins", "coins"), ("level", "level")],
              "balances and level over rounds", "balances_over_rounds.png", "rounds played", log_x=True)
    band_plot(folder, rows(folder, "days.csv"), "day",
              [("credits", "credits"), ("coins", "coins"), ("level", "level")],
              "balances and level over days", "balances_over_days.png", "day")
    stages_plot(folder, rows(folder, "stages.csv"), "stages.png")
    block = rows(folder, "block_percent.csv")
    if block:
        block_plot(folder, block, "block_percent.png")
    chests_plot(folder, rows(folder, "chests.csv"), "chests.png")
    daily_plot(folder, rows(folder, "daily.csv"), "daily.png")
    flows_plot(folder, rows(folder, "flows.csv"), "flows.png")
    figures = [
        ("balances_over_rounds.png", "Balances and level over rounds",
         "How the wallet and the level move with rounds played; a credits median near 0 means players are running dry."),
        ("balances_over_days.png", "Balances and level over days",
         "The same by day: the timed collect bonus and the daily bonus refill credits between sessions."),
        ("stages.png", "Credits spent and won per stage",
         "Where bars stand above the dots the stage costs more credits than it pays back per round."),
        ("block_percent.png", "Bingos per card against block_percent",
         "How much the withholding setting cuts the bingo rate (each digit holds back a later bingo)."),
        ("chests.png", "Chest rewards against each table's odds",
         "Bars should sit on the black marks; the frequency tests below say whether they do."),
        ("daily.png", "Daily bonus prizes",
         "Every prize should be dealt and matched equally often (the black line)."),
        ("flows.png", "Sources and sinks of coins, credits and powerups",
         "Per round: what feeds the wallet (up) and what drains it (down); the cards are the only credit sink."),
    ]
    figures = [f for f in figures if os.path.exists(os.path.join(folder, f[0]))]
    write_index(folder, figures, rows(folder, "milestones.csv"), rows(folder, "frequency_tests.csv"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
