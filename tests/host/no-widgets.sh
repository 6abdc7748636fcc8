#!/bin/sh
# Fails when one of the programs or libraries given needs Qt Widgets or Qt
# PrintSupport, itself or through any library it needs: ldd lists the whole
# closure of needed libraries, as the dynamic loader resolves it.
status=0
for file in "$@"; do
    if ! needed=$(ldd "$file"); then
        echo "$file: ldd cannot read it"
        exit 1
    fi
    # A reading that lists no Qt at all read nothing useful.
    if ! printf '%s\n' "$needed" | grep -q 'libQt6Core\.so'; then
        echo "$file: Qt Core is not among its needed libraries; ldd said:"
        printf '%s\n' "$needed"
        exit 1
    fi
    widgets=$(printf '%s\n' "$needed" | grep -E 'libQt6(Widgets|PrintSupport)\.so')
    if [ -n "$widgets" ]; then
        echo "$file needs widget libraries:"
        printf '%s\n' "$widgets"
        status=1
    else
        echo "$file: none of its $(printf '%s\n' "$needed" | wc -l) needed libraries is Qt Widgets or PrintSupport"
    fi
done
exit $status
