-- Indexes that keep the report prints fast over a season's data.

-- The crate cards list a period's movements by crate kind, date and journal number: read kind
-- by kind from this index alone (with the statement's condition on the kinds), they come in the
-- printed order with no sort of a month's movements.
CREATE INDEX amb_promet_kartice_idx ON public.amb_promet (sif_amb, datum, nalog)
    INCLUDE (komitent, razduzenje, zaduzenje);
