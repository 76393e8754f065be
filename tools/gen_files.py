"""File writing shared by the build's generators."""


def write_if_changed(path, data):
    """Writes the bytes unless the file already holds them (keeps its time for make)."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)
