-- Version 3: label printer ports of a scale station row (read with the station's scale settings).
ALTER TABLE zelta_pcp.parametro_balanca ADD COLUMN porta_impressora_1 VARCHAR(60);
ALTER TABLE zelta_pcp.parametro_balanca ADD COLUMN porta_impressora_2 VARCHAR(60);
