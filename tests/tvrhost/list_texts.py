#!/usr/bin/env python3
"""What ezdxf reads in a drawing's model space texts.

    list_texts.py DRAWING.dxf

Prints each TEXT of model space as "text layer height insert", then the number of errors the
audit finds ("N errors").
"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("TEXT"):
    print(e.dxf.text, e.dxf.layer, e.dxf.height, e.dxf.insert)
print(len(doc.audit().errors), "errors")
