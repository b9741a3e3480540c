-- Indexes and statistics that keep the report prints fast over a season's data.

-- The crate cards list a period's movements by crate kind, date and journal number: read kind
-- by kind from this index alone (with the statement's condition on the kinds), they come in the
-- printed order with no sort of a month's movements.
CREATE INDEX amb_promet_kartice_idx ON public.amb_promet (sif_amb, datum, nalog)
    INCLUDE (komitent, razduzenje, zaduzenje);

-- A purchaser's (or the company's own, 0) headers of a period from this index alone, with what a
-- report joins and groups them by; their lines then come from the lines' key index.
CREATE INDEX otkupm_otkupljivac_datum_idx ON public.otkupm (otkupljivac, datum)
    INCLUDE (rj, komitent, dokument, vrsta, godina);
-- A partner delivers at one unit or few: without this the planner takes a grouping by unit and
-- partner for one group per header, and sorts a period's lines instead of summing them in a hash.
CREATE STATISTICS otkupm_rj_komitent_st (ndistinct) ON rj, komitent FROM public.otkupm;
