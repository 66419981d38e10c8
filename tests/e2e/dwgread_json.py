"""What LibreDWG's dwgread reads of a DWG file, as the judges take it from its JSON output."""
import json
import os
import re
import subprocess


def parse(text):
    """The JSON text dwgread wrote: it writes numbers it could not make sense of as nan or inf, which JSON has not."""
    return json.loads(re.sub(r"(?<=[\s\[,:])-?(?:nan|inf)\b", "null", text), strict=False)


def read(dwgread, path, out):
    """The document dwgread makes of path (through the file out, removed after), or None where it reads nothing."""
    try:
        subprocess.run([dwgread, "-O", "JSON", "-o", out, path], capture_output=True, timeout=60,
                       stdin=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return parse(f.read().decode("utf-8", errors="replace"))
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return None
    finally:
        if os.path.exists(out):
            os.remove(out)
