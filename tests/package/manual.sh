# The manual page (its scdoc source) tells what `kelta --help` tells, so that neither drifts
# from the other: the same usage lines in SYNOPSIS, every option and command of --help
# described (and none that --help lacks), the same number ranges, the same exit statuses.
# Arguments: the kelta executable, the manual page's scdoc source.
set -euo pipefail
kelta=${1:?usage: manual.sh KELTA MANUAL.scd}
manual=${2:?usage: manual.sh KELTA MANUAL.scd}
help=$("$kelta" --help) || { echo "FAIL: kelta --help failed" >&2; exit 1; }
/usr/bin/python3 - "$manual" <<'PY' "$help"
import re, sys

source, help_text = sys.argv[1], sys.argv[2]
problems = []

def plain(text):
    """scdoc markup off: *bold*, _underline_, backslash escapes."""
    text = re.sub(r"(?<![\w\\])[*_]|[*_](?![\w])", "", text)
    return text.replace("\\\\", "\\").strip()

# The manual's sections, each as its lines (markup kept).
sections, name = {}, None
for line in open(source).read().split("\n"):
    if line.startswith("# "):
        name = line[2:].strip()
        sections[name] = []
    elif name:
        sections[name].append(line)
def terms(section):
    """The items a section describes: its lines that are not indented and not prose."""
    return [plain(l) for l in sections.get(section, []) if l and not l[0].isspace()
            and not l.startswith(("[", "|", ":"))]
options_of = lambda text: set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", text))

# 1. SYNOPSIS lists the usage lines of --help.
usage = [re.sub(r"^(Usage:)?\s+", "", l) for l in help_text.split("\n")
         if re.match(r"^(Usage:|\s+)\s*kelta\b", l)]
synopsis = [plain(l) for l in sections.get("SYNOPSIS", []) if l.strip()]
if usage != synopsis:
    problems.append("SYNOPSIS is not the usage of kelta --help:\n  --help:  " +
                    "\n           ".join(usage) + "\n  manual:  " + "\n           ".join(synopsis))

# 2. Every option and command --help names is described, and the manual describes no other.
entries = [l[2:20].strip() for l in help_text.split("\n") if re.match(r"^  \S", l)]
help_options = options_of(" ".join(entries + usage))
described = " ".join(terms("OPTIONS") + terms("COMMANDS"))
for option in sorted(help_options - options_of(described)):
    problems.append(f"kelta --help names {option}; OPTIONS and COMMANDS do not describe it")
for option in sorted(options_of(" ".join(terms("OPTIONS"))) - help_options):
    problems.append(f"OPTIONS describes {option}; kelta --help does not name it")
for command in [e for e in entries if re.fullmatch(r"[a-z]+", e)]:
    if f"kelta {command}" not in described:
        problems.append(f"kelta --help names the command {command}; COMMANDS does not describe it")

# 3. The number ranges of --help are in the manual too.
manual_text = re.sub(r"\s+", " ", plain(" ".join(l.strip() for s in sections.values() for l in s)))
for low, high in sorted(set(re.findall(r"\b(\d+) to (\d+)\b", help_text))):
    if not re.search(rf"\b{low} to {high}\b", manual_text):
        problems.append(f"kelta --help gives the range {low} to {high}; the manual page does not")

# 4. The same exit statuses.
status_text = re.sub(r"\s+", " ", help_text.split("Exit status:", 1)[-1]).strip()
help_codes = set(re.findall(r"(?:^|, )(\d+) ", status_text))
manual_codes = {t for t in terms("EXIT STATUS") if t.isdigit()}
if help_codes != manual_codes:
    problems.append(f"exit statuses: kelta --help gives {sorted(help_codes)}, EXIT STATUS "
                    f"{sorted(manual_codes)}")

if problems:
    print(f"FAIL: {source} and kelta --help disagree:\n" + "\n".join(problems), file=sys.stderr)
    sys.exit(1)
print(f"-- {source}: the usage, {len(help_options)} options, the ranges and the exit "
      "statuses of kelta --help")
PY
