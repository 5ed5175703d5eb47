{"name": "Hidden/CircleWipe", "properties": ["_MainTex", "_Spot", "_Value"], "passCount": 1}
